#include "app/StringGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>
#include <vector>

namespace sorrelby {

namespace {

// Header texts are left-aligned like the body; a text wider than its section
// wraps onto a further line instead of being cut off.
const Qt::Alignment HeaderAlignment = Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) | Qt::Alignment(Qt::TextWordWrap);

} // namespace

// The cells, row by row. Row 0 feeds the horizontal header and column 0 the
// vertical one; the model's own index (r, c) is the grid's cell (c + 1, r + 1).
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

    // False when the cell lies outside the table.
    bool setText(int col, int row, const QString &value)
    {
        if (!contains(col, row))
            return false;
        texts[row][col] = value;
        if (col == 0 && row == 0)
            return true;  // the corner: the grid repaints it
        if (row == 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        else if (col == 0)
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        else
            emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1), {Qt::DisplayRole});
        return true;
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max(rows() - 1, 0);
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max(columnTotal - 1, 0);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return text(index.column() + 1, index.row() + 1);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (orientation == Qt::Horizontal)
            return text(section + 1, 0);
        return text(0, section + 1);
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

    // Headers select nothing when clicked, and the corner does not select the
    // whole table.
    QHeaderView *top = horizontalHeader();
    top->setSectionResizeMode(QHeaderView::Interactive);
    top->setHighlightSections(false);
    top->setSectionsClickable(false);
    top->setDefaultAlignment(HeaderAlignment);

    QHeaderView *side = verticalHeader();
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setHighlightSections(false);
    side->setSectionsClickable(false);
    side->setDefaultAlignment(HeaderAlignment);
    side->hide();  // until there is a column 0

    setCornerButtonEnabled(false);
    corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    if (corner)
        corner->installEventFilter(this);

    // Column 0 starts at the width any other column starts at.
    setColWidth(0, top->defaultSectionSize());
}

StringGrid::~StringGrid() = default;

int StringGrid::colCount() const
{
    return cells->columns();
}

void StringGrid::setColCount(int count)
{
    cells->resize(count, cells->rows());
    verticalHeader()->setVisible(count > 0);
    fitHeaderHeight();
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
    if (!cells->setText(col, row, text))
        return;
    if (col == 0 && row == 0 && corner)
        corner->update();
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
    return col == 0 ? headerColumnWidth : columnWidth(col - 1);
}

void StringGrid::setColWidth(int col, int width)
{
    if (col == 0) {
        headerColumnWidth = std::max(width, 0);
        verticalHeader()->setFixedWidth(headerColumnWidth);
    } else {
        setColumnWidth(col - 1, width);
    }
    fitHeaderHeight();
}

// The corner is Qt's own corner button, painted as a header section with the
// text of cell (0, 0).
bool StringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == corner && event->type() == QEvent::Paint) {
        paintCorner();
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void StringGrid::paintCorner()
{
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    option.rect = corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = cell(0, 0);
    option.textAlignment = HeaderAlignment;
    // The corner button is disabled (it selects nothing): draw with the
    // table's colours, as the other headers are.
    option.palette = palette();
    QPainter painter(corner);
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
}

// Tall enough for the longest wrapped text of the header row, the corner's
// included, never below one line.
void StringGrid::fitHeaderHeight()
{
    QHeaderView *header = horizontalHeader();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics metrics(header->font());
    int textHeight = metrics.height();
    for (int col = 0; col < colCount(); ++col) {
        const QRect room(0, 0, std::max(colWidth(col) - 2 * margin, 1), 10000);
        textHeight = std::max(textHeight, metrics.boundingRect(room, Qt::TextWordWrap, cell(col, 0)).height());
    }
    header->setFixedHeight(textHeight + 2 * margin + 2);
}

} // namespace sorrelby
