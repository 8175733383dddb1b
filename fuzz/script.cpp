// Fuzzes the playtest script reader: an accepted script has its commands in line order with
// usable numbers; a rejected one names the line at fault and keeps no commands.
#include <cmath>

#include "app/game/Script.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    ParsedScript script = ParseScript(std::string(Fuzz::Text(data, size)));
    if (!script.error.empty()) {
        FUZZ_CHECK(script.error.rfind("line ", 0) == 0, "the error does not name the line: " + script.error);
        FUZZ_CHECK(script.commands.empty(), "a rejected script kept commands");
        return 0;
    }
    int line = 0;
    for (const ScriptCommand& command : script.commands) {
        FUZZ_CHECK(command.line > line, "commands out of line order");
        line = command.line;
        for (double number : {command.seconds, double(command.x), double(command.z), double(command.x1),
                              double(command.y1), double(command.x2), double(command.y2)}) {
            FUZZ_CHECK(std::isfinite(number), "a command with a number that is not finite");
        }
        FUZZ_CHECK(command.seconds >= 0, "a command lasting a negative time");
    }
    return 0;
}
