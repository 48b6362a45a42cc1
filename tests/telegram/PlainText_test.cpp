// Replies shaped into the plain text Telegram shows.
#include "telegram/PlainText.h"

#include <gtest/gtest.h>

// Each row sends a piece of Markdown through plainText() and compares the result with the text a
// reader should see.
TEST(TelegramPlainText, MarkdownBecomesPlainText)
{
    // Stars go only around whole words, so 2*3*4 stays. Text inside a code fence is left alone,
    // even if the fence is never closed, and longer runs of empty lines shrink to one.
    const struct {
        const char* in;
        const char* out;
    } table[] = {
        {"# Title\n### Sub", "Title\nSub"},
        {"- one\n  * two\n+ three", "\u2022 one\n  \u2022 two\n\u2022 three"},
        {"a **bold** word", "a bold word"},
        {"an *emphasis* here, a 2*3*4 sum and snake*case*name", "an emphasis here, a 2*3*4 sum and snake*case*name"},
        {"see [the docs](https://example.org/a) now", "see the docs (https://example.org/a) now"},
        {"run `make` first", "run make first"},
        {"before\n```cpp\n# not a heading `x`\n```\nafter", "before\n# not a heading `x`\nafter"},
        {"open\n  ```\n**kept**\n- kept", "open\n**kept**\n- kept"},
        {"a\n\n\n\n\nb", "a\n\nb"},
        {"a\r\nb\rc", "a\nb\nc"},
        {"*über* straße", "über straße"},
        {"", ""},
    };
    for (const auto& row : table) EXPECT_EQ(Telegram::plainText(QString::fromUtf8(row.in)), QString::fromUtf8(row.out)) << row.in;
}
