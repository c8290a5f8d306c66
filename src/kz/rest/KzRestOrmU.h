#pragma once

// The pieces of the remote-record wire conventions (see KzMormotUtils.h) that
// both ends compute: the sign-in proof, the request signature, and records as
// JSON objects.

#include "kz/db/KzMormotUtils.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Hex SHA-256 of aRoot, aServerNonce, aClientNonce, aUserName and
// aHashedPassword (UTF-8, in that order).
QString KzSignInProof(const QString& aRoot, const QString& aServerNonce, const QString& aClientNonce,
    const QString& aUserName, const QString& aHashedPassword);

// Hex HMAC-SHA256 with aSessionKey over the lines aMethod, aTarget (path and
// query as sent), aTicks and the hex SHA-256 of aBody.
QByteArray KzSessionSignature(const QByteArray& aSessionKey, const QByteArray& aMethod,
    const QByteArray& aTarget, qint64 aTicks, const QByteArray& aBody);

// The record as the wire carries it: "ID" (when aWithId) and the named fields
// (empty: all), date-times as ISO 8601 text and blobs as Base64.
QJsonObject KzRecordToJson(const TKzBaseRecord& aRecord, const QStringList& aFields, bool aWithId);
// Fills aRecord from aObject: "ID" when present and every field of its class
// the object names (their names in aFieldsSeen when given). False, with
// aError, for a member that names no field of the class or a value of the
// wrong kind.
bool KzRecordFromJson(
    TKzBaseRecord& aRecord, const QJsonObject& aObject, QStringList* aFieldsSeen, QString& aError);
