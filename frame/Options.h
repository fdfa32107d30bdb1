#ifndef QUENDREL_OPTIONS_H
#define QUENDREL_OPTIONS_H

#include <libxml/tree.h>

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
    void setDefaults();
    // Reads the settings the document gives; false, with the reason logged, when it is no
    // options file the game can take.
    bool readDocument(xmlDocPtr doc);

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
};

#endif
