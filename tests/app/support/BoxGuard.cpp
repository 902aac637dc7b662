#include "support/BoxGuard.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QtTest>

#include <utility>

namespace sorrelby::test {

namespace {

// How long an expected box may stay up before it is taken as stuck: far
// beyond what answering it takes, well within the test's time limit.
constexpr int LongestUpMs = 10'000;

} // namespace

BoxGuard::BoxGuard()
{
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [this] { look(); });
    poll.start();
}

void BoxGuard::answerWith(Answer newAnswer)
{
    answer = std::move(newAnswer);
}

void BoxGuard::look()
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (dialog != current) {
        current = dialog;
        closesBy.setRemainingTime(LongestUpMs);
        closed = false;
        seen << Box{box ? box->text() : dialog->windowTitle(), dialog->parentWidget()};
    }
    // Failed once already: a box that refuses to close is not failed again.
    if (closed)
        return;
    const bool stuck = closesBy.hasExpired();
    if (!stuck && box && answer && answer(*box))
        return;
    const QString text = seen.constLast().text;
    closed = true;
    dialog->reject();
    const QString failure = stuck ? QStringLiteral("A box was still up long after it opened: \"%1\"").arg(text)
                                  : QStringLiteral("An unexpected box opened: \"%1\"").arg(text);
    QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
}

} // namespace sorrelby::test
