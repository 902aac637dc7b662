#include "app/GuardedHandler.h"

#include "app/UserDialogs.h"
#include "io/FileError.h"

#include <QAbstractButton>

namespace sorrelby {

namespace {

// Handlers run on the GUI thread only.
struct GuardState {
    int depth = 0;                // guarded handlers running in this event delivery
    std::exception_ptr failure;  // the first failure of a nested handler
};

GuardState state;

} // namespace

QString failureMessage(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void runGuarded(UserDialogs &dialogs, const std::function<void()> &call)
{
    if (state.depth > 0) {
        ++state.depth;
        try {
            call();
        } catch (...) {
            if (!state.failure)
                state.failure = std::current_exception();
        }
        --state.depth;
        return;
    }

    state.depth = 1;
    std::exception_ptr failure;
    try {
        call();
    } catch (...) {
        failure = std::current_exception();
    }
    // A nested failure that nobody threw on came first.
    if (state.failure)
        failure = std::exchange(state.failure, nullptr);
    state.depth = 0;
    // The box runs its own event loop: show it once the handler is done with.
    if (failure)
        dialogs.error(failureMessage(failure));
}

void throwIfHandlerFailed()
{
    if (state.failure)
        std::rethrow_exception(std::exchange(state.failure, nullptr));
}

HandlerGuardBoundary::HandlerGuardBoundary()
    : savedDepth(std::exchange(state.depth, 0))
    , savedFailure(std::exchange(state.failure, nullptr))
{
}

HandlerGuardBoundary::~HandlerGuardBoundary()
{
    state.depth = savedDepth;
    state.failure = std::move(savedFailure);
}

void setCheckedFromCode(QAbstractButton &button, bool checked)
{
    button.setChecked(checked);
    throwIfHandlerFailed();
}

} // namespace sorrelby
