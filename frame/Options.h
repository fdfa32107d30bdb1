#ifndef QUENDREL_OPTIONS_H
#define QUENDREL_OPTIONS_H

#include <libxml/tree.h>

#include <cstddef>

// The player's settings, read from "configuration.xml" in the working folder on first use
// and written back at once whenever a setting changes.
class Options {
public:
    static Options* Instance();
    // Drops the settings so that the next Instance() reads the file again (tests).
    static void forget();
    virtual ~Options();

    bool getSoundEnabled() const { return soundEnabled; }
    unsigned char getMusicVolume() const { return musicVolume; }
    unsigned char getEffectVolume() const { return effectVolume; }
    int getCredits() const { return credits; }
    bool getMouseEnabled() const { return mouseEnabled; }
    int getMouseSensitivity() const { return mouseSensitivity; }
    int getFireKey() const { return fireKey; }
    int getSwapKey() const { return swapKey; }
    int getCannonLeftKey() const { return cannonLeftKey; }
    int getCannonRightKey() const { return cannonRightKey; }

    void setSoundEnabled(bool enabled);
    void setMusicVolume(unsigned char volume);
    void setEffectVolume(unsigned char volume);
    void setCredits(int value);
    void setMouseEnabled(bool enabled);
    void setMouseSensitivity(int value);
    void setFireKey(int key);
    void setSwapKey(int key);
    // Only stored: key capture always sets the right key next, and that save writes both.
    void setCannonLeftKey(int key);
    void setCannonRightKey(int key);

    void loadOptions();
    void saveOptions();

private:
    Options();
    enum Reading { READ_AS_WRITTEN, READ_BUT_NOT_AS_WRITTEN, NOT_READ };
    void setDefaults();
    // Reads the settings the document gives, each reason it is not as the game writes it
    // logged; NOT_READ when it has no root.
    Reading readDocument(xmlDocPtr doc);
    // The reason a save may not write the file over, or null.
    const char* whyNotWritable();

    static Options* _instance;
    bool soundEnabled;
    unsigned char musicVolume;
    unsigned char effectVolume;
    int credits;
    bool mouseEnabled;
    int mouseSensitivity;
    int fireKey;
    int swapKey;
    int cannonLeftKey;
    int cannonRightKey;
    bool saveOnDestroy;
    bool fileLeftAsItIs;
    // The bytes of a file read though it was not as the game writes it (malloc), until the
    // first save has copied them aside; null otherwise.
    char* bytesAsRead;
    size_t sizeAsRead;
};

#endif
