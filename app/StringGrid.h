#pragma once

// A read-only table of text cells addressed as (column, row). Row 0 is the
// fixed header row and column 0 the fixed header column: both are drawn as
// headers, cannot be selected and stay in place while the body scrolls. Cell
// (0, 0) is the corner where they meet.
//
// On the view, row 0 (from column 1 on) is the horizontal header, column 0
// (from row 1 on) the vertical header, cell (0, 0) the corner button, and the
// cells from (1, 1) on are the model's body.

#include <QTableView>

class QAbstractButton;

namespace sorrelby {

class StringGridModel;

class StringGrid : public QTableView {
    Q_OBJECT

public:
    explicit StringGrid(QWidget *parent = nullptr);
    ~StringGrid() override;

    // Counts include the header row and column: rowCount() 1025 means 1024
    // body rows, colCount() 2 one body column.
    int colCount() const;
    void setColCount(int count);
    int rowCount() const;
    void setRowCount(int count);

    // Cells outside the table read as empty; writing one does nothing.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);

    // Empties every cell below the header row, the header column's included,
    // with one repaint.
    void clearBody();

    int colWidth(int col) const;
    void setColWidth(int col, int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintCorner();
    void fitHeaderHeight();

    StringGridModel *cells;
    QAbstractButton *corner = nullptr;
    int headerColumnWidth = 0;
};

// Many cells written with one repaint: the table is not repainted while the
// batch lives.
class StringGridBatch {
public:
    explicit StringGridBatch(StringGrid *grid)
        : grid(grid)
    {
        grid->setUpdatesEnabled(false);
    }
    ~StringGridBatch() { grid->setUpdatesEnabled(true); }
    StringGridBatch(const StringGridBatch &) = delete;
    StringGridBatch &operator=(const StringGridBatch &) = delete;

private:
    StringGrid *grid;
};

} // namespace sorrelby
