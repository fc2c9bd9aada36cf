/*
 * Builds what every engine shares on top of the virtual calls: name lookup and row copying for
 * cursors, and the UPDATE statement for connections.
 */
#include "core/database/database.h"

#include <QStringList>

int RowCursor::column(const QString &name)
{
    const std::vector<QString> &names = columnNames();
    // The match is exact, case included, and the first of two equal names wins.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int(i);
    throw RowError(QStringLiteral("Column \"%1\" is missing").arg(name));
}

Row RowCursor::row()
{
    Row row;
    const std::vector<QString> &names = columnNames();
    for (size_t i = 0; i < names.size(); ++i)
        row.set(names[i], value(int(i)));
    return row;
}

qint64 Database::update(const QString &table, const Row &values, const QString &where,
                        const std::vector<SqlValue> &whereArgs)
{
    QStringList assignments;
    std::vector<SqlValue> params;
    for (const auto &[column, value] : values.cells()) {
        assignments << column + QStringLiteral(" = ?");
        params.push_back(value);
    }
    // Placeholders bind by position and SET precedes WHERE: with two columns set and "id = ?", the
    // id binds third.
    params.insert(params.end(), whereArgs.begin(), whereArgs.end());
    return execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "))
                       + QStringLiteral(" WHERE ") + where,
                   params);
}
