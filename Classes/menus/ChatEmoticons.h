// ChatEmoticons.h - the chat room's emoticon codes and the markup that shows a message with their pictures.
#pragma once

#include <map>
#include <string>

// Code as stored and sent in a message -> sprite frame every client shows; ordered by the codes' bytes.
const std::map<std::string, std::string>& emoticonTable();

// A message as rich-text markup: each emoticon code becomes its picture and every other character is
// escaped, in one pass, so a message can never add markup of its own.
std::string chatLineToXMLText(const std::string& text);
