#pragma once

// The lists of the print and export test, each with the statement its window opens it on over
// the line fixture's shop.

#include "core/grid/listdeclaration.h"
#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>

#include <functional>

using ListMaker = std::function<Result<ListDeclaration>(const QSqlDatabase &)>;

struct ListCase
{
    QByteArray name;
    ListMaker make;
};

inline ListMaker declared(const ListDeclaration &list)
{
    return [list](const QSqlDatabase &) {
        return Result<ListDeclaration>(list);
    };
}

inline ListMaker over(const ListDeclaration &list, const Statement &statement)
{
    return declared(list.over(statement));
}

// The stock document lists, line lists and line reports of every kind.
QList<ListCase> documentCases();
// The purchase line report over March, as its window opens it.
ListDeclaration purchaseLinesOfMarch();
