// The demo's pictures, generated: every one is a pure function of its size,
// so the demo's look is the same on every machine.
#pragma once

#include "archive/picture.h"

namespace zuk::tools::demo {

// 800 x 600 backgrounds.
Picture TitlePicture();   // night blue to violet, with stars and a moon
Picture RoomPicture();    // a warm room: wall, window, floor
Picture SkyPicture();     // a morning sky over a hill
// The character figure, with its 8-bit mask plane (opaque inside the figure).
Picture CharacterPicture(int width, int height);
// The same figure with its head to one side and a raised arm, in a blue
// dress: the pose the morph scenes bend it into.
Picture CharacterPosePicture(int width, int height);
// A button of the object layer: an orange plate with a dark rim.
Picture ButtonPicture(int width, int height);
// The message window's front frame: a light border with rounded corners,
// transparent inside (mask plane).
Picture FramePicture(int width, int height);

}  // namespace zuk::tools::demo
