// The Files module: the folder prompt and the existence test the runs use.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/FileSystem.h"

namespace quorvane::Files {

// Shows the system folder browser over `owner` with `title` above the tree;
// only file-system folders can be confirmed. Returns the chosen folder, or an
// empty path when the user cancels or picks something without a path.
// `initialFolder`, when given, is the folder selected as the prompt opens.
std::filesystem::path BrowseForFolder(HWND owner, std::string_view title,
                                      const std::filesystem::path& initialFolder = {});

// Tests answer the folder prompt through this seam instead of a modal dialog;
// it is given the folder the prompt would open at.
using FolderPrompt = std::function<std::filesystem::path(HWND owner, std::string_view title,
                                                         const std::filesystem::path& initialFolder)>;
void SetFolderPromptForTesting(FolderPrompt prompt);

using quorvane::FileExists;

}  // namespace quorvane::Files
