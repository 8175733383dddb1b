// Level files for tests, written in the shipped format around the boards a test draws.
#pragma once

#include <string>
#include <vector>

// Puts together the JSON text of a level file from its fields, so that a test sets only the boards
// and whatever else it cares about. Text joins them with fixed colours and dressing into one
// object. The strings go in as they are, without escaping, so each must already be valid JSON at
// its place, and width and height are written as given, not measured from the rows.
struct LevelText {
    int width = 4;
    int height = 2;
    std::string legend = R"("r": "HOSSOMAKI_RICE", "s": "HOSSOMAKI_SALMON", "w": "HOSSOMAKI_WITH_SALMON",
                           "a": "HOSSOMAKI_AVOCADO", "m": "MISO_SOUP", "N": "NIGIRI_RICE_HORIZONTAL",
                           "V": "NIGIRI_RICE_VERTICAL", "S": "NIGIRI_SALMON_HORIZONTAL",
                           "W": "NIGIRI_WITH_SALMON_HORIZONTAL")";
    std::vector<std::string> game;
    std::vector<std::string> target;
    std::string tutorial = "[]";
    std::string extra;  // more members, each starting with a comma: R"(, "Par": 2)"

    std::string Text() const {
        // Turns rows into a JSON array of strings: ab and cd become ["ab", "cd"], and no rows give
        // [].
        auto rows = [](const std::vector<std::string>& r) {
            std::string s = "[";
            for (size_t i = 0; i < r.size(); ++i) s += (i ? ", \"" : "\"") + r[i] + "\"";
            return s + "]";
        };
        return "{\"Width\": " + std::to_string(width) + ", \"Height\": " + std::to_string(height) +
               ", \"TargetGridOffset\": 2.0, \"Legend\": {" + legend + "}, \"GameBoard\": " + rows(game) +
               ", \"TargetBoard\": " + rows(target) + ", \"Tutorial\": " + tutorial +
               R"(, "Colors": {"GameBoard": {"Primary": [1,1,1,1], "Secondary": [0.9,0.9,0.9,1], "Bottom": [0.5,0.4,0.3,1]},
                            "TargetBoard": {"Primary": [1,1,1,1], "Secondary": [0.9,0.9,0.9,1], "Bottom": [0.5,0.4,0.3,1]}},
                 "Dressing": {"GameBoard": ["BoardBottom"], "TargetBoard": ["BoardBottom", "BoardPhoto"]})" + extra + "}";
    }
};
