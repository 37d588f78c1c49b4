// The fixtures of tests/data/report: the lines of the report's item pages, one a
// line as "page<TAB>first<TAB>second<TAB>text" (y and size as laid out, or x and y
// as read back from the PDF).
#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvel::testing {

// Each page's lines as "first second text"; nothing when the file cannot be read.
inline QList<QStringList> report_fixture_pages(const QString& path) {
    QFile file(path);
    QList<QStringList> pages;
    if (!file.open(QIODevice::ReadOnly)) return pages;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        if (raw.isEmpty()) continue;
        const QStringList fields = QString::fromUtf8(raw).split('\t');
        if (fields.size() != 4) return {};
        const int page = fields[0].toInt();
        while (pages.size() < page) pages.append(QStringList());
        pages[page - 1] << fields[1] + " " + fields[2] + " " + fields[3];
    }
    return pages;
}

}  // namespace orvel::testing
