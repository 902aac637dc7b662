// The table, the output picture and the detachable handler.

#include "app/DetachableHandler.h"
#include "app/OutputImage.h"
#include "app/StringGrid.h"
#include "support/TestMain.h"

#include <QPainter>

using namespace sorrelby;

class SmallControlsTest : public QObject {
    Q_OBJECT

private slots:
    // Row 0 is the header row and column 0 the header column; cell (c, r)
    // of the grid is body cell (r - 1, c - 1) of the view.
    void stringGridRowsAndHeader()
    {
        StringGrid grid;
        grid.setColCount(2);
        grid.setRowCount(1025);
        grid.setCell(0, 0, QStringLiteral("Time"));
        grid.setCell(1, 0, QStringLiteral("Spike frequency"));
        grid.setCell(0, 1024, QStringLiteral("1023"));
        grid.setCell(1, 1024, QStringLiteral("30"));
        grid.setCell(2, 1, QStringLiteral("outside"));
        grid.setColWidth(1, 300);

        QCOMPARE(grid.rowCount(), 1025);
        QCOMPARE(grid.colCount(), 2);
        QCOMPARE(grid.model()->rowCount(), 1024);
        QCOMPARE(grid.model()->columnCount(), 1);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Spike frequency"));
        QCOMPARE(grid.model()->headerData(1023, Qt::Vertical).toString(), QStringLiteral("1023"));
        QCOMPARE(grid.model()->index(1023, 0).data().toString(), QStringLiteral("30"));
        QCOMPARE(grid.cell(0, 0), QStringLiteral("Time"));
        QCOMPARE(grid.cell(1, 1024), QStringLiteral("30"));
        QCOMPARE(grid.cell(2, 1), QString());
        QCOMPARE(grid.colWidth(1), 300);
    }

    // Drawing on the shown copy leaves the result picture alone, and the pen
    // a drawing sets is the pen of the next drawing, also after a new picture.
    void outputImageDrawsOnItsCopyWithAPersistentPen()
    {
        QImage result(20, 20, QImage::Format_RGB888);
        result.fill(Qt::white);
        OutputImage output;
        output.setPicture(result);
        QCOMPARE(output.pen().color(), QColor(Qt::black));
        QCOMPARE(output.pen().width(), 1);

        output.draw([](QPainter &painter) {
            painter.setPen(QPen(Qt::black, 2));
            painter.drawLine(0, 5, 19, 5);
        });
        QCOMPARE(output.picture().pixelColor(3, 5), QColor(Qt::black));
        QCOMPARE(result.pixelColor(3, 5), QColor(Qt::white));

        output.setPicture(result);
        QCOMPARE(output.picture().pixelColor(3, 5), QColor(Qt::white));
        QPen seen;
        output.draw([&](QPainter &painter) { seen = painter.pen(); });
        QCOMPARE(seen.width(), 2);
    }

    void detachableHandlerAttachesOnce()
    {
        QObject sender;
        int runs = 0;
        DetachableHandler handler([&] {
            return QObject::connect(&sender, &QObject::objectNameChanged, [&] { ++runs; });
        });
        auto fire = [&sender](const char *name) { sender.setObjectName(QString::fromLatin1(name)); };

        fire("a");
        QCOMPARE(runs, 0);
        handler.attach();
        handler.attach();
        fire("b");
        QCOMPARE(runs, 1);
        handler.detach();
        handler.detach();
        fire("c");
        QCOMPARE(runs, 1);
        handler.attach();
        fire("d");
        QCOMPARE(runs, 2);
    }
};

SORRELBY_APP_TEST_MAIN(SmallControlsTest)
#include "test_small_controls.moc"
