#include "ui/recently_used.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace tarvin {
namespace {

const QString bookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
// The metadata block the desktop's own keys live in.
const QString metadataOwner = QStringLiteral("http://freedesktop.org");
// How the list names this program, and how a file manager starts it on an entry (%f: the file's name).
const QString applicationName = QStringLiteral("Tarvin");
const QString applicationExec = QStringLiteral("'tarvin %f'");

// The first child element of parent named name whose attribute has value (any, without an attribute);
// made and appended when there is none.
QDomElement child(QDomDocument& doc, QDomElement parent, const QString& name, const QString& attribute = {},
                  const QString& value = {})
{
    for (QDomElement e = parent.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name))
        if (attribute.isEmpty() || e.attribute(attribute) == value)
            return e;
    QDomElement made = doc.createElement(name);
    if (!attribute.isEmpty())
        made.setAttribute(attribute, value);
    parent.appendChild(made);
    return made;
}

}  // namespace

QString recentlyUsedList()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/recently-used.xbel");
}

bool addRecentlyUsed(const QString& xbel, const QString& file, const QString& mimeType, const QDateTime& when)
{
    QDomDocument doc;
    QFile existing(xbel);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly) || !doc.setContent(&existing)
            || doc.documentElement().tagName() != QLatin1String("xbel"))
            return false;
        existing.close();
    } else {
        doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                        QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        QDomElement root = doc.createElement(QStringLiteral("xbel"));
        root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        doc.appendChild(root);
    }
    QDomElement root = doc.documentElement();
    // The prefixes this entry uses, declared where the desktop's own writers declare them.
    if (!root.hasAttribute(QStringLiteral("xmlns:bookmark")))
        root.setAttribute(QStringLiteral("xmlns:bookmark"), bookmarkNamespace);
    if (!root.hasAttribute(QStringLiteral("xmlns:mime")))
        root.setAttribute(QStringLiteral("xmlns:mime"), mimeNamespace);

    const QUrl url = QUrl::fromLocalFile(file);
    const QString stamp = when.toUTC().toString(Qt::ISODateWithMs);
    QDomElement bookmark;
    for (QDomElement e = root.firstChildElement(QStringLiteral("bookmark")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("bookmark")))
        if (QUrl(e.attribute(QStringLiteral("href"))) == url) {
            bookmark = e;
            break;
        }
    if (bookmark.isNull()) {
        bookmark = doc.createElement(QStringLiteral("bookmark"));
        bookmark.setAttribute(QStringLiteral("href"), QString::fromUtf8(url.toEncoded()));
        bookmark.setAttribute(QStringLiteral("added"), stamp);
        root.appendChild(bookmark);
    }
    bookmark.setAttribute(QStringLiteral("modified"), stamp);
    bookmark.setAttribute(QStringLiteral("visited"), stamp);

    QDomElement metadata = child(doc, child(doc, bookmark, QStringLiteral("info")), QStringLiteral("metadata"),
                                 QStringLiteral("owner"), metadataOwner);
    child(doc, metadata, QStringLiteral("mime:mime-type")).setAttribute(QStringLiteral("type"), mimeType);
    QDomElement application = child(doc, child(doc, metadata, QStringLiteral("bookmark:applications")),
                                    QStringLiteral("bookmark:application"), QStringLiteral("name"), applicationName);
    application.setAttribute(QStringLiteral("exec"), applicationExec);
    application.setAttribute(QStringLiteral("modified"), stamp);
    application.setAttribute(QStringLiteral("count"), application.attribute(QStringLiteral("count")).toInt() + 1);

    QDir().mkpath(QFileInfo(xbel).absolutePath());
    QSaveFile out(xbel);
    // Replaced whole, or left as it was: the list is other programs' too.
    out.setDirectWriteFallback(false);
    // With the declaration the stream writes (UTF-8): finding the document's own would compile a regular
    // expression, whose library is half a megabyte of memory this program needs for nothing else.
    QByteArray bytes;
    {
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        doc.save(stream, 2, QDomNode::EncodingFromTextStream);
    }
    return out.open(QIODevice::WriteOnly) && out.write(bytes) >= 0 && out.commit();
}

}  // namespace tarvin
