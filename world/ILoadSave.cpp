/*
 * Gives each of the four load and save operations an empty body.
 */
#include "world/ILoadSave.h"

void ILoadSave::load(const char*, const char*) {}

void ILoadSave::load(xmlDocPtr, xmlNodePtr) {}

void ILoadSave::save(const char*, const char*) {}

void ILoadSave::save(xmlDocPtr, xmlNodePtr) {}
