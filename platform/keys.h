// Key codes: the ints that get_input returns for keys. 1..255 are
// characters (Ctrl with a letter gives 1..26); other keys are 256 + their
// PC BIOS extended code. Every key code the program names is named here.
#pragma once

constexpr int kKeyCtrlA = 1;  // Ctrl with a letter: kKeyCtrlA + (letter - 'a')
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyCtrlEnter = 10;
constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyCtrlBackspace = 127;

// Extended keys.
constexpr int kKeyExtended = 256;  // + the PC BIOS extended code

// Alt with a letter: 256 + the letter's scan code.
constexpr int kKeyAltQ = 272;
constexpr int kKeyAltW = 273;
constexpr int kKeyAltE = 274;
constexpr int kKeyAltR = 275;
constexpr int kKeyAltT = 276;
constexpr int kKeyAltY = 277;
constexpr int kKeyAltU = 278;
constexpr int kKeyAltI = 279;
constexpr int kKeyAltO = 280;
constexpr int kKeyAltP = 281;
constexpr int kKeyAltA = 286;
constexpr int kKeyAltS = 287;
constexpr int kKeyAltD = 288;
constexpr int kKeyAltF = 289;
constexpr int kKeyAltG = 290;
constexpr int kKeyAltH = 291;
constexpr int kKeyAltJ = 292;
constexpr int kKeyAltK = 293;
constexpr int kKeyAltL = 294;
constexpr int kKeyAltZ = 300;
constexpr int kKeyAltX = 301;
constexpr int kKeyAltC = 302;
constexpr int kKeyAltV = 303;
constexpr int kKeyAltB = 304;
constexpr int kKeyAltN = 305;
constexpr int kKeyAltM = 306;

// Function keys: F1..F10 are consecutive, as are their Shift, Ctrl and Alt
// forms.
constexpr int kKeyF1 = 315;
constexpr int kKeyF10 = 324;
constexpr int kKeyShiftF1 = 340;
constexpr int kKeyCtrlF1 = 350;
constexpr int kKeyAltF1 = 360;
constexpr int kKeyF11 = 389;
constexpr int kKeyF12 = 390;
constexpr int kKeyShiftF11 = 391;
constexpr int kKeyShiftF12 = 392;
constexpr int kKeyCtrlF11 = 393;
constexpr int kKeyCtrlF12 = 394;
constexpr int kKeyAltF11 = 395;
constexpr int kKeyAltF12 = 396;

// The cursor block (and the keypad without Num Lock).
constexpr int kKeyHome = 327;
constexpr int kKeyUp = 328;
constexpr int kKeyPageUp = 329;
constexpr int kKeyLeft = 331;
constexpr int kKeyCenter = 332;  // keypad 5
constexpr int kKeyRight = 333;
constexpr int kKeyEnd = 335;
constexpr int kKeyDown = 336;
constexpr int kKeyPageDown = 337;
constexpr int kKeyInsert = 338;
constexpr int kKeyDelete = 339;

constexpr int kKeyCtrlLeft = 371;
constexpr int kKeyCtrlRight = 372;
constexpr int kKeyCtrlEnd = 373;
constexpr int kKeyCtrlPageDown = 374;
constexpr int kKeyCtrlHome = 375;
constexpr int kKeyCtrlPageUp = 388;
constexpr int kKeyCtrlUp = 397;
constexpr int kKeyCtrlCenter = 399;
constexpr int kKeyCtrlDown = 401;
constexpr int kKeyCtrlInsert = 402;
constexpr int kKeyCtrlDelete = 403;

constexpr int kKeyAltHome = 407;
constexpr int kKeyAltUp = 408;
constexpr int kKeyAltPageUp = 409;
constexpr int kKeyAltLeft = 411;
constexpr int kKeyAltRight = 413;
constexpr int kKeyAltEnd = 415;
constexpr int kKeyAltDown = 416;
constexpr int kKeyAltPageDown = 417;
constexpr int kKeyAltInsert = 418;
constexpr int kKeyAltDelete = 419;

// Codes the list dialog's own buttons post (not keys of the keyboard): a
// row the mouse entered (+ row), a row clicked (+ row), the scroll track.
constexpr int kKeyListRowEntered = 512;
constexpr int kKeyListRowClicked = 1024;
constexpr int kKeyListTrack = 2048;
// The code the second button of a two-button text box posts.
constexpr int kKeyBoxSecondButton = 1024;
