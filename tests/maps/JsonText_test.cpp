#include "maps/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// What Qt's compact writer makes of one value, without the brackets around it.
std::string qtJsonOf(const QJsonValue& value)
{
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2).toStdString();
}

}  // namespace

TEST(JsonText, NumbersAreWrittenAsQtWritesThem)
{
    const double values[] = {0.0, -0.0, 0.3, 0.1 + 0.2, 1.0, -74.0, 48.85341, -71.98122, 4556.9, 12450.3, 16185.0,
                             100.0, 1000.0, 10000.0, 100000.0, 1e6, 123456789.0, 1e15, 1e16, 1e21, 1.5e300, 0.001,
                             0.0001, 0.00012, 0.00001, 1.5e-5, 1e-7, 5e-324, DBL_MAX, -DBL_MAX, DBL_MIN, 2.5, 317.7,
                             M_PI, -1e-300, 9007199254740993.0, 9007199254740994.0, -9007199254740991.0,
                             1.2e16, 1e17, 123456789012345680.0, 0.0012, 1.2e-5, 0.000123, 1.0 / 3.0};
    for (const double v : values) EXPECT_EQ(JsonText::number(v), qtJsonOf(v)) << v;
    // Every tenth of a mile up to past the longest trip, and many coordinates.
    for (int i = 0; i < 200000; i += 7) EXPECT_EQ(JsonText::number(i / 10.0), qtJsonOf(i / 10.0)) << i;
    for (int i = -1800000; i <= 1800000; i += 997) {
        const double v = i / 10000.0 + 0.00001 * (i % 10);
        ASSERT_EQ(JsonText::number(v), qtJsonOf(v)) << v;
    }
    // Near zero, where the exponent form can be the shorter.
    for (int i = -3000; i <= 3000; ++i) ASSERT_EQ(JsonText::number(i / 1e6), qtJsonOf(i / 1e6)) << i;
    // What is not a number Qt writes as null.
    for (const double v : {std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(JsonText::number(v), "null");
}

TEST(JsonText, StringsAreWrittenAsQtWritesThem)
{
    std::string everyAscii;
    for (int c = 1; c < 0x80; ++c) everyAscii += char(c);
    const std::string texts[] = {"", "Paris", "Île-de-France Region, France", "say \"hi\"\\", "tab\tline\nend\r",
                                 everyAscii, "Zürich, 東京, 🗺️", "a/b"};
    for (const std::string& t : texts)
        EXPECT_EQ(JsonText::string(t), qtJsonOf(QString::fromStdString(t))) << t;
}
