#pragma once

// Name-based access to the properties, signals and invokable methods of QObject
// classes through their meta-objects (Q_PROPERTY, signals, slots and
// Q_INVOKABLE members count as published).

#include "platform/mtExceptions.h"

#include <QObject>
#include <QString>

// A property or event name that the object's class does not publish.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

class TKzFastRttiUtils {
public:
    TKzFastRttiUtils() = delete;

    // The object's class declares a property of that name.
    static bool HasPublishedProp(const QObject* aObj, const QString& aPropName);
    // The object's class declares a signal of that name (any parameter list).
    static bool HasPublishedEvent(const QObject* aObj, const QString& aEventName);

    // The property's value as text: enumerations and flags as their key names
    // (flags joined by ","), Booleans "True"/"False", numbers in the invariant
    // form; the empty string when the property is not declared or aObj is null.
    static QString GetPublishedPropValue(const QObject* aObj, const QString& aPropName);

    // The property read as a 64-bit integer (enumerations as their values). When
    // the property is not declared (EPropertyError) or not an integer
    // (EConvertError): -1, or the exception propagates when aReRaiseException.
    static qint64 GetPublishedInt64PropertyValue(
        const QObject* aObj, const QString& aPropName, bool aReRaiseException);

    // Calls the invokable method aMethodName without arguments; false when the
    // class has no such method.
    static bool CallMethodByName(QObject* aObj, const QString& aMethodName);

    // A new object of aSrcObj's class with every readable and writable property
    // copied from aSrcObj, in declaration order. The class must declare a
    // Q_INVOKABLE constructor, either without parameters or taking the parent
    // (QObject*); the latter gets aSrcObj's parent. "objectName" is not copied
    // when the source has a parent, so siblings keep distinct names. Raises
    // Exception when the class has no usable constructor. The caller owns the
    // clone unless it was given a parent.
    static QObject* CloneObjectByRtti(const QObject* aSrcObj);
};
