#pragma once

// Reads a list's grid the way a test states it: a column by its title, a cell's shown text, the
// footer under a column. For tests that link shop_core_ui.

#include "core/grid/gridcolumn.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"

#include <QString>

#include <optional>

class GridProbe
{
public:
    explicit GridProbe(const QueryModel &model, const ShopGrid *grid = nullptr)
        : m_model(model), m_grid(grid)
    {}

    int column(const QString &title) const { return columnByTitle(m_model.columns(), title); }
    QString cell(int row, const QString &title) const
    {
        const int c = column(title);
        return c < 0 ? QStringLiteral("<no column %1>").arg(title)
                     : m_model.data(m_model.index(row, c)).toString();
    }
    // The footer's text: from the grid's strip when a grid is given, else from the model.
    QString footer(const QString &title) const
    {
        const int c = column(title);
        if (c < 0)
            return QStringLiteral("<no column %1>").arg(title);
        return m_grid ? m_grid->footerText(c) : m_model.footerText(c);
    }
    std::optional<Money> sum(const QString &title) const
    {
        const int c = column(title);
        return c < 0 ? std::nullopt : m_model.sum(m_model.columns().at(c).field);
    }
    int rows() const { return m_model.rowCount(); }
    // What the model's column says of itself (masked for the user, its width); nothing when the
    // list has no such column.
    std::optional<bool> masked(const QString &title) const
    {
        const int c = column(title);
        return c < 0 ? std::nullopt : std::optional(m_model.columns().at(c).masked);
    }
    std::optional<int> width(const QString &title) const
    {
        const int c = column(title);
        return c < 0 ? std::nullopt : std::optional(m_model.columns().at(c).width);
    }

private:
    const QueryModel &m_model;
    const ShopGrid *m_grid;
};
