// Object drawing: the object passes of a map view redraw, outlines, the
// violence fix of death animations, names of objects and the art preload
// of a new map.
#pragma once

// interim: replaces a violent death animation in a critter fid by the
// violence setting; fids stay as they are until object drawing is built.
void obj_fix_violence(int* fid);

struct Object;
// interim: the display name of an object: the prototype's name.
const char* obj_get_name(Object* object);
