// JsonReader.h - the one reader of JSON text for the game's files and replies: nesting is bounded, so
// a hostile reply or file is refused like malformed text instead of exhausting the stack.
#pragma once

#include <rapidjson/document.h>

#include <string_view>

// Far deeper than any file or reply the game reads (the database keeps the same limit).
constexpr int kMaxJsonReadDepth = 64;

// Parses `text` into `doc`. False, with `doc` null, when the text is not one JSON value or opens more
// than kMaxJsonReadDepth arrays and objects inside one another.
bool readJson(std::string_view text, rapidjson::Document& doc);
