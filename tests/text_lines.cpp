/*
 * Checks, through named table rows, how LineReader cuts a text into lines: each line ends at a
 * line feed, one carriage return just before that feed is dropped, a carriage return elsewhere
 * stays in the line, and a final feed adds no empty last line.
 */
#include "platform/text/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LinesCase {
    std::string name;
    std::string text;
    std::vector<std::string> lines;
};

class LineReaderCases : public testing::TestWithParam<LinesCase> {};

TEST_P(LineReaderCases, SplitsAfterEveryLineFeed) {
    kivo::text::LineReader reader(GetParam().text);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Text, LineReaderCases,
                         testing::Values(LinesCase{"empty", "", {}}, LinesCase{"one_feed", "\n", {""}},
                                         LinesCase{"crlf", "A\r\nB\n", {"A", "B"}},
                                         LinesCase{"blank_between", "A\n\nB", {"A", "", "B"}},
                                         LinesCase{"one_cr_removed", "A\r\r\nB", {"A\r", "B"}},
                                         LinesCase{"cr_without_feed_stays", "A\rB\r", {"A\rB\r"}},
                                         LinesCase{"trailing_feed", "A\nB\n", {"A", "B"}},
                                         LinesCase{"multibyte", "Ärger\n—\n", {"Ärger", "—"}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
