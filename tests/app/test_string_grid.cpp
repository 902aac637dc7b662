// Both tables keep row 0 and column 0 as fixed headers: drawn as headers,
// never selected, and in place while the body scrolls.

#include "app/MainWindow.h"
#include "app/StringGrid.h"
#include "support/TestMain.h"
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>

using namespace sorrelby;
using sorrelby::test::WindowFixture;

namespace {

// A shown 2-column table whose body scrolls both ways.
struct ShownGrid {
    ShownGrid()
    {
        grid.resize(200, 150);
        grid.setColCount(3);
        grid.setRowCount(101);
        grid.setCell(0, 0, QStringLiteral("Time"));
        grid.setCell(1, 0, QStringLiteral("Spike frequency"));
        grid.setCell(2, 0, QStringLiteral("More"));
        for (int row = 1; row < 101; ++row) {
            grid.setCell(0, row, QString::number(row - 1));
            grid.setCell(1, row, QStringLiteral("value %1").arg(row));
            grid.setCell(2, row, QStringLiteral("more %1").arg(row));
        }
        grid.setColWidth(0, 60);
        grid.setColWidth(1, 150);
        grid.setColWidth(2, 150);
        grid.show();
        exposed = QTest::qWaitForWindowExposed(&grid);
    }

    QHeaderView *column0() const { return grid.verticalHeader(); }
    QAbstractButton *corner() const
    {
        return grid.findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    }

    StringGrid grid;
    bool exposed = false;
};

// The picture of a widget, as painted.
QImage painted(QWidget *widget)
{
    return widget->grab().toImage();
}

} // namespace

class StringGridTest : public QObject {
    Q_OBJECT

private slots:
    // Column 0 is a header beside the body, as wide as the column's width.
    void headerColumnHoldsColumnZero()
    {
        ShownGrid f;
        QVERIFY(f.exposed);
        QVERIFY(f.column0()->isVisible());
        QCOMPARE(f.column0()->width(), 60);
        QCOMPARE(f.grid.colWidth(0), 60);
        QCOMPARE(f.grid.model()->headerData(41, Qt::Vertical).toString(), QStringLiteral("41"));
        // Body column 0 is the grid's column 1.
        QCOMPARE(f.grid.columnViewportPosition(0), 0);
        QCOMPARE(f.grid.viewport()->mapTo(&f.grid, QPoint(0, 0)).x(), f.column0()->mapTo(&f.grid, QPoint(0, 0)).x() + 60);

        f.grid.setCell(0, 42, QStringLiteral("changed"));
        QCOMPARE(f.grid.model()->headerData(41, Qt::Vertical).toString(), QStringLiteral("changed"));
    }

    // Column 0 is the header column: a table of one column shows it alone,
    // a table of none hides it.
    void headerColumnShownFromOneColumn()
    {
        StringGrid grid;
        for (const int columns : {1, 0, 2}) {
            grid.setColCount(columns);
            QCOMPARE(grid.verticalHeader()->isHidden(), columns == 0);
        }
    }

    // The header row grows to the wrapped height of a longer text written
    // after the widths are set.
    void headerRowGrowsWithItsText()
    {
        ShownGrid f;
        QVERIFY(f.exposed);
        const int before = f.grid.horizontalHeader()->height();
        f.grid.setCell(1, 0, QStringLiteral("Spike frequency, averaged over every trial of the whole run"));
        QVERIFY2(f.grid.horizontalHeader()->height() > before,
                 qPrintable(QString::number(f.grid.horizontalHeader()->height())));
    }

    // Clicks on the header row, the header column or the corner select
    // nothing; a click on the body selects its cell.
    void headersAreNotSelectable()
    {
        ShownGrid f;
        QVERIFY(f.exposed);
        QHeaderView *column0 = f.column0();
        QTest::mouseClick(column0->viewport(), Qt::LeftButton, {},
                          QPoint(10, column0->sectionViewportPosition(2) + 3));
        QVERIFY(f.grid.selectionModel()->selectedIndexes().isEmpty());
        QHeaderView *row0 = f.grid.horizontalHeader();
        QTest::mouseClick(row0->viewport(), Qt::LeftButton, {}, QPoint(row0->sectionViewportPosition(0) + 5, 5));
        QVERIFY(f.grid.selectionModel()->selectedIndexes().isEmpty());
        QTest::mouseClick(f.corner(), Qt::LeftButton);
        QVERIFY(f.grid.selectionModel()->selectedIndexes().isEmpty());

        const QRect body = f.grid.visualRect(f.grid.model()->index(2, 1));
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, body.center());
        const QModelIndexList selected = f.grid.selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("more 3"));
    }

    // Scrolling the body sideways leaves the header column where it is, and
    // scrolling down moves its texts along with their rows.
    void headerColumnStaysWhileTheBodyScrolls()
    {
        ShownGrid f;
        QVERIFY(f.exposed);
        const QRect before = f.column0()->geometry();
        const QImage cornerBefore = painted(f.corner());
        QScrollBar *sideways = f.grid.horizontalScrollBar();
        QVERIFY(sideways->maximum() > 0);
        sideways->setValue(sideways->maximum());
        QVERIFY(f.grid.columnViewportPosition(0) < 0);
        QCOMPARE(f.column0()->geometry(), before);
        QCOMPARE(f.column0()->sectionViewportPosition(0), 0);
        QCOMPARE(painted(f.corner()), cornerBefore);

        f.grid.verticalScrollBar()->setValue(50);
        QCOMPARE(f.column0()->logicalIndexAt(1), f.grid.rowAt(1));
        QVERIFY(f.grid.rowAt(1) > 0);
    }

    // The corner is painted as a header section with the text of cell (0, 0).
    void cornerShowsItsText()
    {
        ShownGrid f;
        QVERIFY(f.exposed);
        const QImage withText = painted(f.corner());
        f.grid.setCell(0, 0, QString());
        const QImage empty = painted(f.corner());
        QVERIFY(withText != empty);
        QCOMPARE(f.corner()->width(), 60);
        QCOMPARE(f.corner()->height(), f.grid.horizontalHeader()->height());
    }

    // Both tables of the window: the index column is the header column, at
    // the widths the layout gives (the PSTH table's column 0 at the width a
    // column starts with).
    void windowTables()
    {
        WindowFixture f;
        f.start();
        auto *psth = f.control<StringGrid>("PSTHStringGrid");
        auto *experiment = f.control<StringGrid>("CircularStimulusOfVariableRadiusExperimentStringGrid");
        for (StringGrid *table : {psth, experiment}) {
            QVERIFY(!table->verticalHeader()->isHidden());
            QVERIFY(!table->verticalHeader()->sectionsClickable());
            QCOMPARE(table->model()->columnCount(), 1);
            QCOMPARE(table->verticalHeader()->width(), table->colWidth(0));
        }
        QCOMPARE(experiment->colWidth(0), 100);
        QCOMPARE(psth->colWidth(0), psth->horizontalHeader()->defaultSectionSize());
        QCOMPARE(psth->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("0"));
        QCOMPARE(psth->model()->headerData(1023, Qt::Vertical).toString(), QStringLiteral("1023"));
    }
};

SORRELBY_APP_TEST_MAIN(StringGridTest)
#include "test_string_grid.moc"
