#pragma once

// A read-only table of text cells addressed as (column, row). Row 0 is the
// header row, shown as the table's horizontal header; rows 1.. are the body.

#include <QTableView>

namespace sorrelby {

class StringGridModel;

class StringGrid : public QTableView {
    Q_OBJECT

public:
    explicit StringGrid(QWidget *parent = nullptr);
    ~StringGrid() override;

    // Counts include the header row: rowCount() 1025 means 1024 body rows.
    int colCount() const;
    void setColCount(int count);
    int rowCount() const;
    void setRowCount(int count);

    // Cells outside the table read as empty; writing one does nothing.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);

    // Empties every cell below the header row, with one repaint.
    void clearBody();

    int colWidth(int col) const;
    void setColWidth(int col, int width);

private:
    void fitHeaderHeight();

    StringGridModel *cells;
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
