#pragma once

// Watches the program's real boxes while a test runs, from before its window
// is created: a box that opens while a BoxGuard lives is seen here wherever
// it opens, the window's creation included, and is recorded with its owner.
// A box is left to the test's answer as long as the answer takes it; any
// other modal dialog, and a box still up some seconds after it opened, is
// closed here and fails the running test, which names it. A box nobody
// answers thus never holds the test binary until its time limit.

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QDialog;
class QMessageBox;
class QWidget;

namespace sorrelby::test {

class BoxGuard {
public:
    // Runs while a box is up, as often as the guard looks: true when the box
    // is one the test expects, answered now or on a later look (for instance
    // once the box is the active window).
    using Answer = std::function<bool(QMessageBox &box)>;

    struct Box {
        QString text;
        const QWidget *owner = nullptr;
    };

    BoxGuard();

    BoxGuard(const BoxGuard &) = delete;
    BoxGuard &operator=(const BoxGuard &) = delete;

    // Until it is set, every box is unexpected.
    void answerWith(Answer answer);

    // Every box that opened, in order, as it stood when first seen.
    QList<Box> seen;

private:
    void look();

    QTimer poll;
    Answer answer;
    QPointer<QDialog> current;
    QDeadlineTimer closesBy;
    bool closed = false;  // the current box was closed here
};

} // namespace sorrelby::test
