#pragma once
#include "Coordinate.h"

#include <QString>
#include <QUrl>
#include <optional>

// A place as a map service answers it.
struct Place {
    struct Address {
        QString shortForm;  // empty when the address has no short form
        QString fullForm;
    };

    std::optional<QString> name;
    Coordinate coordinate;
    std::optional<Address> address;
    std::optional<QString> phone;
    std::optional<QUrl> url;
};
