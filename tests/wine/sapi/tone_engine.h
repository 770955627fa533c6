#ifndef VOXIRA_TESTS_WINE_SAPI_TONE_ENGINE_H_
#define VOXIRA_TESTS_WINE_SAPI_TONE_ENGINE_H_

// What the tests against a real speech API and their tone engine agree on.
// The tone engine is a text-to-speech engine that the speech API loads for a
// voice token of its own: for every character of a text it plays a tone of
// kToneMsPerCharacter, one unbroken tone for the whole text, and it logs the
// texts it is given.

// {3E8B61D4-0F27-4C59-A1D3-6B9E2C7F4A85}
#define TONE_ENGINE_CLSID_STRING L"{3E8B61D4-0F27-4C59-A1D3-6B9E2C7F4A85}"

// The engine's log, one line for every event:
//   <microseconds> token                      the speech API gave it its token
//   <microseconds> speak <length> <text>      a text arrived (text escaped:
//                                             printable ASCII as it is,
//                                             backslash doubled, others \uXXXX)
//   <microseconds> spoken <bytes written>     its last sample was written
//   <microseconds> abort                      the speech API asked it to stop
//   <microseconds> write-failed <code>        the speech API refused samples
//                                             with this HRESULT (unsigned
//                                             decimal); the rest is not played
//   <microseconds> crash                      it is about to crash (below)
// The microseconds come from QueryPerformanceCounter.
#define TONE_ENGINE_LOG_VARIABLE "VOXIRA_TONE_ENGINE_LOG"

// How the engine misbehaves, read at every Speak call from this variable:
//   crash     writes through a null pointer on the speech API's thread
//   endless   plays its tone for ever, until the speech API asks it to stop
// Anything else: it behaves.
#define TONE_ENGINE_FAULT_VARIABLE "VOXIRA_TONE_ENGINE_FAULT"

// Milliseconds of tone for every UTF-16 unit of a text.
constexpr int kToneMsPerCharacter = 40;

#endif  // VOXIRA_TESTS_WINE_SAPI_TONE_ENGINE_H_
