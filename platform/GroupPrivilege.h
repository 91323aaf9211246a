// The group privilege of a setgid installation.
//
// Installed for every user of the machine, the program runs setgid to the
// group that owns the shared score folder. Only the keeper of the shared
// file keeps that group (platform/ini/Keeper.h); the game gives it up first
// thing, real, effective and saved group alike, so that no code inside the
// game (a library SDL loads, a sound plug-in the player names) can take it
// back. A program that is not setgid has nothing to give up.
#pragma once

// Whether the process was started with a group other than the player's.
bool StartedSetgid();

// Sets the real, effective and saved group to the player's and checks
// that all three are; ends the process with a message when not.
void GiveUpGroup();
