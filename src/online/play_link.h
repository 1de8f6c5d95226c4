#pragma once
// The link file "play.url" beside the program: an Internet shortcut whose
// "URL=" line names the game's web page. The main menu's button opens it as
// it is. The end of the game opens it as "Online.cfg" says: by default only
// when the page answers, so that quitting never leaves the player a browser
// on an error page (the shipped link names the local score server, which is
// not always running).
#include <filesystem>
#include <string>

// The address of the link file's "URL=" line; empty without one or without
// the file.
std::string playLinkUrl(const std::filesystem::path& file);

// Whether the page answers within about a second, the whole check at the end
// of the game: a HEAD, or for a server that does not do HEAD a GET in what is
// left of the time, answered with a 2xx or 3xx status.
bool playPageAnswers(const std::string& url);
