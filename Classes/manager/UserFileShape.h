// UserFileShape.h - whether a decrypted user file is a profile at all: the launch sets aside a file
// that is not, as it does with one that does not decrypt, instead of reading zeros out of it.
#pragma once

#include <rapidjson/document.h>

// True when `doc` is an object whose "user" object holds the identity and the money, and every profile
// member present has its type ("money" a 64-bit integer, "name" a string...) and, for the counts the
// setters keep from going negative, a value of at least 0. Members the game does not know are allowed.
bool isProfileShaped(const rapidjson::Value& doc);
