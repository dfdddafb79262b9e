#pragma once

namespace zol {

// Registers the message sheets, the alert and the sheets the engines open as their prompts.
void registerPromptSheets();

}  // namespace zol
