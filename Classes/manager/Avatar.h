// Avatar.h - which picture stands for a player: a built-in avatar or the social-network picture.
#pragma once

struct Avatar {
  bool useSocialPicture = false;  // show the downloaded social-network picture instead
  int index = 1;                  // built-in avatar 1 to 8, frame "avatars/av_%02d.png"
};
