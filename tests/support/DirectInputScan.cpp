// Lists the places in the tests that give a control input without going through its window: a
// button's click(), an action's trigger(), a window's handler called by name, a focus event or a
// control's input signal made by hand. None of these makes an input event, so the guard in the
// tests' main (InputGuard) cannot see them; this scan does. Exit status 1 when it finds one.
//
// direct_input_scan <folder> [<path part to skip>...]

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: direct_input_scan <folder> [<path part to skip>...]\n";
    return 2;
  }
  const std::vector<std::string> skipped(argv + 2, argv + argc);
  const std::regex forbidden[] = {
      // A control clicked or an action triggered from code.
      std::regex(R"((->|\.)\s*(click|animateClick|trigger)\s*\(\s*\))"),
      // A window's input handler called by name (PushButton1_Action(), Canvas23_MouseDown(...)).
      std::regex(
          R"(\w_(Action|MouseDown|MouseUp|MouseDrag|MouseEnter|MouseExit|KeyDown|Clicked|CellClick|DoubleClick)\s*\()"),
      // The handlers named otherwise: a section's toolbar button, a paste, an action bar's or
      // toolbar's button, a sheet's default button, a window's activation.
      std::regex(R"((->|\.)\s*(Director|Receptacle|ToolRelay|Submit|Event_Activate)\s*\()"),
      // A focus change made by hand (leaving a field, entering it): focus moves with a click or Tab.
      std::regex(R"(\bQFocusEvent\s*\w*\s*[({]|QEvent::Focus(In|Out)\b)"),
      // A control's input signal raised from code.
      std::regex(R"(\bemit\b.*\b(Clicked|clicked|Action|triggered|pressed|released|activated)\s*\()"),
  };
  // A handler that is not input (a timer's) says so on its line.
  const std::regex allowed(R"(//.*not input)");
  const std::regex declaration(R"(^\s*(void|bool|int)\s)");
  int found = 0;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(argv[1])) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    const std::string name = path.generic_string();
    bool skip = false;
    for (const std::string& part : skipped) skip = skip || name.find(part) != std::string::npos;
    if (skip) continue;
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (std::regex_search(line, allowed) || std::regex_search(line, declaration)) continue;
      for (const std::regex& r : forbidden) {
        if (!std::regex_search(line, r)) continue;
        std::cout << name << ":" << number << ": input without the window: " << line << "\n";
        ++found;
        break;
      }
    }
  }
  if (found) {
    std::cout << found
              << " place(s) give a control input directly. Use zol::test::input "
                 "(tests/support/WindowInput.h): input goes to the top-level window.\n";
  }
  return found ? 1 : 0;
}
