// The Edit menu's copies on a real X server: another X client (xclip) reads
// the CLIPBOARD selection while the window owns it.

#include "app/MainWindow.h"
#include "core/Simulation.h"
#include "io/PsthText.h"
#include "support/TestMain.h"
#include "support/TiedChild.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <limits>

using namespace sorrelby;
using sorrelby::test::WindowFixture;

namespace {

// What xclip prints for the CLIPBOARD selection, asked for as the target
// given; the event loop runs meanwhile so that the window can answer.
QByteArray clipboardAs(const QString &target)
{
    QProcess xclip;
    // The modifier runs in the forked child before xclip starts, so xclip is killed if this test
    // program ends first.
    xclip.setChildProcessModifier([parent = ::getpid()] { sorrelby::testing::endWithParent(parent); });
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target, QStringLiteral("-o")});
    // The failures return marker texts instead of output, so a later QCOMPARE fails showing the
    // reason.
    if (!xclip.waitForStarted(5000))
        return "<xclip did not start>";
    QElapsedTimer clock;
    clock.start();
    // This polls with qWait instead of a blocking wait, because the window can only answer xclip's
    // request while this thread's event loop runs.
    while (xclip.state() != QProcess::NotRunning && clock.elapsed() < 10000)
        QTest::qWait(10);
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished();
        return "<xclip timed out>";
    }
    if (xclip.exitCode() != 0)
        return "<xclip failed: " + xclip.readAllStandardError() + ">";
    return xclip.readAllStandardOutput();
}

QStringList targets()
{
    // For TARGETS, xclip prints one target name per line; empty lines are dropped.
    return QString::fromLatin1(clipboardAs(QStringLiteral("TARGETS"))).split(u'\n', Qt::SkipEmptyParts);
}

// The targets that describe data, without those of the selection protocol.
QStringList dataTargets()
{
    QStringList data = targets();
    // removeAll drops only exact matches, so the names of data targets stay.
    for (const char *protocol : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"})
        data.removeAll(QLatin1String(protocol));
    return data;
}

} // namespace

class X11ClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("SORRELBY_NO_X_SERVER"))
            QSKIP(qPrintable(QStringLiteral("no X server: ") + qEnvironmentVariable("SORRELBY_NO_X_SERVER")));
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("not on an X server (run through tests/x11/with-x-server.sh)");
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            QSKIP("xclip is not installed (scripts/setup.sh installs it)");
    }

    // The PSTH text with its three NULs, then a picture replacing it, then
    // the text replacing the picture.
    void copiesOnTheClipboardSelection()
    {
        WindowFixture f;
        TTamsellMainForm &window = f.start();
        window.show();
        // Bin 0 is set to a number and bin 1 to NaN, so the copied text shows both forms checked
        // below.
        f.sim.PSTHData[0] = 30;
        f.sim.PSTHData[1] = std::numeric_limits<double>::quiet_NaN();

        f.control<QAction>("MenuCopyPSTHData")->trigger();
        const QStringList textTargets = dataTargets();
        QVERIFY2(textTargets.contains(QStringLiteral("text/plain")), qPrintable(textTargets.join(' ')));
        qInfo().noquote() << "text targets:" << textTargets.join(QLatin1Char(' '));
        // The text copy must offer text alone, not a picture as well.
        QVERIFY2(!textTargets.contains(QStringLiteral("image/bmp")), qPrintable(textTargets.join(' ')));
        const QByteArray text = clipboardAs(QStringLiteral("text/plain"));
        QCOMPARE(text, psthClipboardText(f.sim.PSTHData));
        QVERIFY(text.startsWith("0\t 30\r\n1\t Nan\r\n"));
        // The last line's CRLF is followed by three NUL bytes.
        QVERIFY(text.endsWith(QByteArray("\r\n\0\0\0", 5)));

        f.control<QAction>("MenuCopyPSTHImage")->trigger();
        // Exactly one data target after the picture copy shows that the picture replaced the text
        // rather than joining it.
        QCOMPARE(dataTargets(), QStringList{QStringLiteral("image/bmp")});
        const QByteArray bmp = clipboardAs(QStringLiteral("image/bmp"));
        QVERIFY2(bmp.startsWith("BM"), bmp.left(40).constData());
        // Bytes 28 and 29 of a BMP hold its bits per pixel. A value of 24 means RGB with no alpha
        // channel.
        QCOMPARE(qFromLittleEndian<quint16>(bmp.constData() + 28), quint16(24));
        // The image is converted to RGB888 so that it can compare equal to PSTHBitmap.
        QCOMPARE(QImage::fromData(bmp, "bmp").convertToFormat(QImage::Format_RGB888), f.sim.PSTHBitmap);

        f.control<QAction>("MenuCopyNeuronFieldImage")->trigger();
        QCOMPARE(QImage::fromData(clipboardAs(QStringLiteral("image/bmp")), "bmp")
                     .convertToFormat(QImage::Format_RGB888),
                 f.sim.ReceptiveFieldBitmap);

        f.control<QAction>("MenuCopyPSTHData")->trigger();
        // Copying the text again must take the picture target off the selection.
        QVERIFY(!dataTargets().contains(QStringLiteral("image/bmp")));
        QCOMPARE(clipboardAs(QStringLiteral("text/plain")), text);
        QVERIFY(window.close());
    }
};

SORRELBY_APP_TEST_MAIN(X11ClipboardTest)
#include "test_x11_clipboard.moc"
