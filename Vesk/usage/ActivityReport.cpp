#include "usage/ActivityReport.h"

#include "usage/ReportDecoding.h"

using ReportDecoding::Fields;

namespace {

std::optional<ActivityReport::Model> modelOf(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    Fields f(value.toObject());
    ActivityReport::Model m;
    m.input = f.integer(QLatin1StringView("input"));
    m.output = f.integer(QLatin1StringView("output"));
    m.claude = f.integer(QLatin1StringView("claude"));
    if (!f.ok()) return std::nullopt;
    return m;
}

std::optional<ActivityReport::Day> dayOf(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    Fields f(value.toObject());
    ActivityReport::Day d;
    d.messages = f.integer(QLatin1StringView("messages"));
    const QJsonObject tokens = f.object(QLatin1StringView("tokens"));
    if (!f.ok()) return std::nullopt;
    auto map = ReportDecoding::map<qint64>(tokens, ReportDecoding::integer);
    if (!map) return std::nullopt;
    d.tokens = std::move(*map);
    return d;
}

}  // namespace

std::optional<ActivityReport> ActivityReport::decode(const QByteArray& bytes)
{
    const auto object = ReportDecoding::document(bytes);
    if (!object) return std::nullopt;
    Fields f(*object);
    ActivityReport r;
    r.period = f.text(QLatin1StringView("period"));
    r.saved_until = f.maybeText(QLatin1StringView("saved_until"));
    r.sessions = f.integer(QLatin1StringView("sessions"));
    r.messages = f.integer(QLatin1StringView("messages"));
    r.active_days = f.integer(QLatin1StringView("active_days"));
    r.checks = f.maybeInteger(QLatin1StringView("checks"));
    r.check_messages = f.maybeInteger(QLatin1StringView("check_messages"));
    r.peak_hour = f.maybeInteger(QLatin1StringView("peak_hour"));
    r.tokens_once = f.integer(QLatin1StringView("tokens_once"));
    r.tokens_claude = f.integer(QLatin1StringView("tokens_claude"));
    r.saved_tokens = f.integer(QLatin1StringView("saved_tokens"));
    r.favorite = f.maybeText(QLatin1StringView("favorite"));
    const QJsonObject models = f.object(QLatin1StringView("models"));
    const QJsonObject days = f.object(QLatin1StringView("days"));
    r.ties_out = f.truth(QLatin1StringView("ties_out"));
    if (!f.ok()) return std::nullopt;
    auto modelMap = ReportDecoding::map<Model>(models, modelOf);
    auto dayMap = ReportDecoding::map<Day>(days, dayOf);
    if (!modelMap || !dayMap) return std::nullopt;
    r.models = std::move(*modelMap);
    r.days = std::move(*dayMap);
    return r;
}
