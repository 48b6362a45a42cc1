/*
 * Prepares surroundings in which an Olvek can ring phones without leaving the computer.
 * Environment variables for the key folder and the push address are set first; the constructor
 * then writes the key and devices.json, and makes the Olvek last so that it finds them. Tests set
 * replies on the endpoint, then read what was sent, or the registry as saved afterwards.
 */
#pragma once
// A registry of paired phones on disk, a key folder with a key, and a push
// endpoint on 127.0.0.1 that the push provider is pointed at.
#include "APNsKeys.h"
#include "FakeComputerName.h"
#include "base/Json.h"
#include "phone/Olvek.h"
#include "platform/AppInfo.h"
#include "support/LoopbackHttp.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"

#include <QDir>
#include <QJsonArray>
#include <memory>

struct RingPhones {
    struct Phone {
        QString id;
        QString name;
        // Without a value the phone is paired but has no push token.
        std::optional<QString> voip;
        std::optional<QString> env = QStringLiteral("production");
    };

    // Members are initialised in the order written, so keys and peer must stand before the
    // ScopedEnv that uses each of them.
    QString keys = TestHome::path() + QStringLiteral("/keys");
    ScopedEnv keyEnv{"VESK_APNS_DIR", keys.toUtf8()};
    LoopbackHttp peer;
    ScopedEnv urlEnv{"VESK_APNS_URL", peer.base().toUtf8()};
    FakeComputerName computer{QStringLiteral("Desk")};
    QString folder = TestHome::dataFolder() + QStringLiteral("/olvek-ring");
    std::unique_ptr<Olvek> olvek;

    explicit RingPhones(const QList<Phone>& phones, bool withKey = true)
    {
        QDir().mkpath(keys);
        if (withKey) APNsKeys::write(keys + QStringLiteral("/AuthKey_AB12.p8"), APNsKeys::make().pem);
        QJsonArray list;
        for (const Phone& phone : phones) {
            QJsonObject record{{"device_id", phone.id},       {"token_sha256", QString(64, u'a')},
                               {"device_name", phone.name},   {"paired_at", 1767225600.0},
                               {"last_seen", 1767225600.0}};
            if (phone.voip) record.insert("voip", *phone.voip);
            // The environment is written only beside a token.
            if (phone.voip && phone.env) record.insert("voip_env", *phone.env);
            list.append(record);
        }
        QDir().mkpath(folder);
        Files::writeAtomic(folder + QStringLiteral("/devices.json"), Json::write(list), Files::Private);
        olvek = std::make_unique<Olvek>(folder);
    }

    // Pushes sent to a device token, and those among them that cancel.
    QList<LoopbackHttp::Request> to(const QString& token) const { return peer.requestsTo("/3/device/" + token.toUtf8()); }
    int cancels() const
    {
        int n = 0;
        // Relies on compact JSON: a space after the colon would hide a cancel.
        for (const LoopbackHttp::Request& r : peer.requests) n += r.body.contains("\"t\":\"cancel\"") ? 1 : 0;
        return n;
    }
    QJsonArray file() const
    {
        // A missing or invalid file gives an empty array.
        return Json::parseArray(Files::read(folder + QStringLiteral("/devices.json")).value_or("")).value_or(QJsonArray());
    }
};
