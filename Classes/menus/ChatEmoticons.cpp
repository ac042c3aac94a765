// ChatEmoticons.cpp - the chat room's emoticon codes and the markup that shows a message with their pictures.
#include "menus/ChatEmoticons.h"

#include <cstdio>

#include "engine/text/RichTextMarkup.h"

namespace {

// Holds the emoticon codes and turns a chat message into rich-text markup with pictures in their
// place. The table is built once and shared; chatLineToXMLText looks up codes in it at each
// position of the message.
std::map<std::string, std::string> buildTable() {
  std::map<std::string, std::string> table = {{">:O", "emo/ic_01.png"}, {":D", "emo/ic_02.png"}};
  // Adds 25 codes to the two typed ones. The code has no leading zero but the frame has: 3 gives
  // "(ic_3)" and "emo/ic_03.png".
  for (int n = 3; n <= 27; ++n) {
    char frame[32];
    std::snprintf(frame, sizeof(frame), "emo/ic_%02d.png", n);
    table.emplace("(ic_" + std::to_string(n) + ")", frame);
  }
  return table;
}

}  // namespace

const std::map<std::string, std::string>& emoticonTable() {
  static const std::map<std::string, std::string> table = buildTable();
  return table;
}

std::string chatLineToXMLText(const std::string& text) {
  std::string body;
  std::string plain;  // characters waiting to be escaped together
  size_t pos = 0;
  while (pos < text.size()) {
    const std::pair<const std::string, std::string>* match = nullptr;
    for (const auto& entry : emoticonTable()) {
      if (text.compare(pos, entry.first.size(), entry.first) != 0) continue;
      // The longest code wins when several start here.
      if (!match || entry.first.size() > match->first.size()) match = &entry;
    }
    if (!match) {
      plain.push_back(text[pos++]);
      continue;
    }
    // Flushes the waiting text first, so text and pictures keep their order.
    body += engine::escapeRichText(plain);
    plain.clear();
    body += "<img src='" + match->second + "' type='1'/>";
    pos += match->first.size();
  }
  body += engine::escapeRichText(plain);
  return "<font color='#e6ffeb' face='fonts/tahomabd.ttf' size='12'>" + body + "</font>";
}
