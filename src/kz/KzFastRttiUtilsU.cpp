/*
 * Reaches members of a QObject by name, through the meta-object of its run-time class. The
 * property readers share one lookup that yields an invalid property for a null object or unknown
 * name, and each decides what that means: false, empty text, or an exception that may become -1.
 * Signals and methods are searched separately, and cloning walks the constructors and then the
 * properties.
 */
#include "kz/KzFastRttiUtilsU.h"

#include "kz/KzStrUtils.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <memory>

namespace {

QMetaProperty FindProperty(const QObject* aObj, const QString& aPropName)
{
    if (!aObj)
        return QMetaProperty();
    const QMetaObject* mo = aObj->metaObject();
    // The index covers inherited properties too, and the name must match in case.
    const int idx = mo->indexOfProperty(aPropName.toLatin1().constData());
    return idx < 0 ? QMetaProperty() : mo->property(idx);
}

QString PropertyNotFound(const QString& aPropName)
{
    return QStringLiteral("Property %1 does not exist").arg(aPropName);
}

} // namespace

bool TKzFastRttiUtils::HasPublishedProp(const QObject* aObj, const QString& aPropName)
{
    return FindProperty(aObj, aPropName).isValid();
}

bool TKzFastRttiUtils::HasPublishedEvent(const QObject* aObj, const QString& aEventName)
{
    if (!aObj)
        return false;
    const QByteArray name = aEventName.toLatin1();
    const QMetaObject* mo = aObj->metaObject();
    // methodCount includes inherited methods. Comparing the bare name instead of the signature
    // lets a signal match whatever its parameters are.
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal && m.name() == name)
            return true;
    }
    return false;
}

QString TKzFastRttiUtils::GetPublishedPropValue(const QObject* aObj, const QString& aPropName)
{
    const QMetaProperty p = FindProperty(aObj, aPropName);
    if (!p.isValid() || !p.isReadable())
        return QString();
    const QVariant v = p.read(aObj);
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        const int value = v.toInt();
        if (p.isFlagType())
            return QString::fromLatin1(e.valueToKeys(value)).replace(QLatin1Char('|'), QLatin1Char(','));
        const char* key = e.valueToKey(value);
        // A value without a key of its own is written as its number instead of being lost.
        return key ? QString::fromLatin1(key) : QString::number(value);
    }
    return VarRecToStr(v);
}

qint64 TKzFastRttiUtils::GetPublishedInt64PropertyValue(
    const QObject* aObj, const QString& aPropName, bool aReRaiseException)
{
    try {
        const QMetaProperty p = FindProperty(aObj, aPropName);
        if (!p.isValid() || !p.isReadable())
            throw EPropertyError(PropertyNotFound(aPropName));
        const QVariant v = p.read(aObj);
        bool ok = false;
        const qint64 r = v.toLongLong(&ok);
        const int t = v.typeId();
        // toLongLong alone would accept the text "12" or round 2.7 to 3, so strings and
        // floating-point values are refused by type even when the conversion succeeds.
        if (!ok || t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::QString)
            throw EConvertError(QStringLiteral("Property %1 is not an ordinal").arg(aPropName));
        return r;
    } catch (const Exception&) {
        if (aReRaiseException)
            throw;
        // A property may hold -1 itself; a caller that must tell the two apart has to ask for the
        // exception.
        return -1;
    }
}

bool TKzFastRttiUtils::CallMethodByName(QObject* aObj, const QString& aMethodName)
{
    if (!aObj)
        return false;
    const QMetaObject* mo = aObj->metaObject();
    // The lookup is by full signature, so "Run" is searched as "Run()" and an overload that needs
    // arguments is not found.
    const int idx = mo->indexOfMethod(
        QMetaObject::normalizedSignature((aMethodName + QStringLiteral("()")).toLatin1().constData())
            .constData());
    if (idx < 0)
        return false;
    // A direct connection runs the method in the calling thread, before this function returns.
    return mo->method(idx).invoke(aObj, Qt::DirectConnection);
}

QObject* TKzFastRttiUtils::CloneObjectByRtti(const QObject* aSrcObj)
{
    if (!aSrcObj)
        return nullptr;
    const QMetaObject* mo = aSrcObj->metaObject();
    std::unique_ptr<QObject> clone;
    // Constructors are tried in declaration order, and the first usable one that yields an object
    // ends the loop.
    for (int i = 0; i < mo->constructorCount() && !clone; ++i) {
        const QMetaMethod c = mo->constructor(i);
        if (c.parameterCount() == 0)
            clone.reset(mo->newInstance());
        else if (c.parameterCount() == 1 && c.parameterType(0) == QMetaType::QObjectStar)
            clone.reset(mo->newInstance(Q_ARG(QObject*, aSrcObj->parent())));
    }
    if (!clone)
        throw Exception(
            QStringLiteral("Cannot clone an object of class %1").arg(QString::fromLatin1(mo->className())));
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isReadable() || !p.isWritable())
            continue;
        if (aSrcObj->parent() && qstrcmp(p.name(), "objectName") == 0)
            continue;
        // The clone is still held by the unique_ptr here, so a setter that throws also deletes the
        // half-filled copy.
        p.write(clone.get(), p.read(aSrcObj));
    }
    return clone.release();
}
