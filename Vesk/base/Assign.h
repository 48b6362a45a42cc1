#pragma once
#include <type_traits>
#include <utility>

// A setter's one rule: store the value and say so only when it really changed,
// so a refresh that brings the same values redraws nothing. Answers whether it
// changed; `announce` (usually emitting the property's signal) runs after the
// field holds the new value.
template <typename T, typename Announce>
bool assignAndAnnounce(T& field, const std::type_identity_t<T>& value, Announce&& announce)
{
    if (field == value) return false;
    field = value;
    std::forward<Announce>(announce)();
    return true;
}
