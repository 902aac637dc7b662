/*
 * Each public dialog call first runs every registered hand-over, then passes to the
 * implementation's virtual show or ask method. BeforeEveryBox objects form a stack linked through
 * `outer` and headed by `innermost`: construction pushes, destruction pops, so scopes must end in
 * reverse order of creation.
 */
#include "app/UserDialogs.h"

#include <utility>

namespace sorrelby {

namespace {

// Head of the chain of live scopes; null when none is registered.
BeforeEveryBox *innermost = nullptr;

} // namespace

void UserDialogs::message(const QString &text)
{
    BeforeEveryBox::handOverAll();
    showMessage(text);
}

void UserDialogs::error(const QString &text)
{
    BeforeEveryBox::handOverAll();
    showError(text);
}

UnsavedCloseAnswer UserDialogs::askCloseUnsaved(const QString &text)
{
    BeforeEveryBox::handOverAll();
    return showCloseUnsaved(text);
}

QString UserDialogs::openFileName(const QString &filter)
{
    BeforeEveryBox::handOverAll();
    return askOpenFileName(filter);
}

QString UserDialogs::saveFileName(const QString &filter, int *filterIndex)
{
    BeforeEveryBox::handOverAll();
    return askSaveFileName(filter, filterIndex);
}

// Pushes this scope, keeping the previous head as `outer`.
BeforeEveryBox::BeforeEveryBox(std::function<void()> handOver)
    : handOver(std::move(handOver))
    , outer(std::exchange(innermost, this))
{
}

// Pops; correct only while this scope is the innermost.
BeforeEveryBox::~BeforeEveryBox()
{
    innermost = outer;
}

void BeforeEveryBox::handOverAll()
{
    // Walks from the newest scope outward, so the innermost runs first.
    for (BeforeEveryBox *scope = innermost; scope; scope = scope->outer)
        scope->handOver();
}

} // namespace sorrelby
