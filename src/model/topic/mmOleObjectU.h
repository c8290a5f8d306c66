#pragma once

// The embedded-object record a topic may carry: the source file name and the
// object's data. Nothing on this system embeds or shows it; it is carried
// along when a topic is copied.

#include <QByteArray>
#include <QString>

class TmmOleObject {
public:
    TmmOleObject() = default;
    virtual ~TmmOleObject() = default;
    TmmOleObject(const TmmOleObject&) = delete;
    TmmOleObject& operator=(const TmmOleObject&) = delete;

    // Copies the file name and the whole of the source's data.
    virtual void Assign(const TmmOleObject* Source);
    // The document name for creating the object: empty.
    QString GetDocNameForCreateObject() const { return QString(); }

    const QString& GetOriginalFileName() const { return FOriginalFileName; }
    void SetOriginalFileName(const QString& aValue);
    // The object's data (the memory stream of the record).
    const QByteArray& GetDataStream() const { return FDataStream; }
    void SetDataStream(const QByteArray& aValue) { FDataStream = aValue; }

private:
    QString FOriginalFileName;
    QByteArray FDataStream;
};
