#include "app/StringGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyle>

#include <vector>

namespace sorrelby {

// The cells, row by row; row 0 feeds the horizontal header.
class StringGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int columns() const { return columnTotal; }
    int rows() const { return int(texts.size()); }

    void resize(int columnCount, int rowCount)
    {
        beginResetModel();
        columnTotal = std::max(columnCount, 0);
        texts.resize(std::max(rowCount, 0));
        for (auto &row : texts)
            row.resize(columnTotal);
        endResetModel();
    }

    QString text(int col, int row) const
    {
        if (!contains(col, row))
            return {};
        return texts[row][col];
    }

    void setText(int col, int row, const QString &value)
    {
        if (!contains(col, row))
            return;
        texts[row][col] = value;
        if (row == 0)
            emit headerDataChanged(Qt::Horizontal, col, col);
        else
            emit dataChanged(index(row - 1, col), index(row - 1, col), {Qt::DisplayRole});
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max(rows() - 1, 0);
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : columnTotal;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return text(index.column(), index.row() + 1);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return text(section, 0);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    bool contains(int col, int row) const
    {
        return col >= 0 && col < columnTotal && row >= 0 && row < rows();
    }

    int columnTotal = 0;
    std::vector<std::vector<QString>> texts;
};

StringGrid::StringGrid(QWidget *parent)
    : QTableView(parent)
    , cells(new StringGridModel(this))
{
    setModel(cells);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // A header wider than its column wraps onto a second line instead of
    // being cut off.
    horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) | Qt::Alignment(Qt::TextWordWrap));
}

StringGrid::~StringGrid() = default;

int StringGrid::colCount() const
{
    return cells->columns();
}

void StringGrid::setColCount(int count)
{
    cells->resize(count, cells->rows());
}

int StringGrid::rowCount() const
{
    return cells->rows();
}

void StringGrid::setRowCount(int count)
{
    cells->resize(cells->columns(), count);
}

QString StringGrid::cell(int col, int row) const
{
    return cells->text(col, row);
}

void StringGrid::setCell(int col, int row, const QString &text)
{
    cells->setText(col, row, text);
    if (row == 0)
        fitHeaderHeight();
}

void StringGrid::clearBody()
{
    const StringGridBatch batch(this);
    for (int row = 1; row < rowCount(); ++row)
        for (int col = 0; col < colCount(); ++col)
            cells->setText(col, row, QString());
}

int StringGrid::colWidth(int col) const
{
    return columnWidth(col);
}

void StringGrid::setColWidth(int col, int width)
{
    setColumnWidth(col, width);
    fitHeaderHeight();
}

// Tall enough for the longest wrapped header text, never below one line.
void StringGrid::fitHeaderHeight()
{
    QHeaderView *header = horizontalHeader();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics metrics(header->font());
    int textHeight = metrics.height();
    for (int col = 0; col < colCount(); ++col) {
        const QRect room(0, 0, std::max(columnWidth(col) - 2 * margin, 1), 10000);
        textHeight = std::max(textHeight, metrics.boundingRect(room, Qt::TextWordWrap, cell(col, 0)).height());
    }
    header->setFixedHeight(textHeight + 2 * margin + 2);
}

} // namespace sorrelby
