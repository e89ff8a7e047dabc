// testing.h — the layout host's test face: preset and inspect the host's state from tests.
#pragma once
#include "layouthost/LHCommands.h"
#include "layouthost/LHSession.h"

namespace lh_testing {

// The next command of the class fails with `code` without running; several calls queue.
void FailNextCommand(lh::ClassID cls, lh::ErrorCode code);
// Every class the host's own parts add to the command registry, with its factory, in the
// order they are added (a class added twice appears twice).
std::vector<std::pair<lh::ClassID, lh::CommandFactory>> BuiltInCommands();
// Forgets queued faults, scheduled commands, open sequences, the listener, the global error
// code and plug-in command classes.
void ResetCommands();
// Called before each write of a file replacement (WriteFileReplacing): a non-zero answer is
// taken as that write's errno (ENOSPC: the disk is full). Null: no hook.
using FileWriteHook = int (*)();
void SetFileWriteHook(FileWriteHook hook);
// A fresh host: the application's documents, services, dialogs, notes and clock, and
// everything ResetCommands forgets.
void ResetHost();
// How often the host worked out a link's state from its file (each picture-state question
// of a placed picture asks once) since the last reset; ResetHost resets it too.
long LinkRefreshes();
void ResetLinkRefreshes();
// Forgets the facts the host kept of the files it placed or relinked lately (a relink to
// such a file takes them, without a status call within five seconds of the read, after one
// that shows the file unchanged later), and lets the clock HoldReadFactsClock held run again
// where it was before MoveReadFactsClockOn moved it; ResetHost does too.
void ForgetReadFacts();
// Stops the clock by which the host ages those facts where it is now, so that only
// MoveReadFactsClockOn moves it: a test's own time then never ages them.
void HoldReadFactsClock();
// Moves the clock by which the host ages those facts on, as if that much time had passed.
void MoveReadFactsClockOn(long milliseconds);
// How often the host read the bytes of a file (a picture's facts, an embed) since the last
// reset; ResetHost resets it too.
long FileReads();
void ResetFileReads();
// The opens and status calls (an open counts with the status its opener takes) that the
// host's reads of a file's bytes and time made since the last ResetFileReads or ResetHost.
long FileSystemCalls();
// How often the host, or a plug-in through the host's file utilities, looked a path up on
// disk (a status call or an open) since the last reset; ResetHost resets it too.
long FileLookups();
void ResetFileLookups();
// How often the host ran its JPEG encoder for a picture's preview since the last reset (a
// preview of a picture whose bytes, size and quality are those of a recent one takes that
// one's JPEG); the reset also forgets those recent previews, and ResetHost resets both.
long JPEGEncodes();
void ResetJPEGEncodes();
// How many pictures the document windows decoded (each at the size it is drawn) since the
// last reset; the reset also forgets the pictures they keep, and ResetHost does both.
long DocumentPictureDecodes();
void ResetDocumentPictures();
// The most elements of a document file's XML that Mini-XML held at once while the host last
// read a document.
long MostDocumentElementsHeldInRead();
// Whether the last document read was read by the host's quick parser of the writer's plain
// form (any other text, and any text with a fault, is read through Mini-XML); and a switch
// that sends every document through Mini-XML, for comparing the two.
bool LastDocumentReadByQuickParser();
void ReadDocumentsThroughMiniXMLOnly(bool only);
// The most bytes a document file may hold, for reading and saving alike: lowered for a test
// that works at the bound without a document of its real size (0: kMaxDocumentBytes again);
// ResetHost sets it back.
void SetDocumentByteLimit(size_t bytes);
// How many texts of numbers (bounds, places, sizes) the host wrote while it last wrote a
// document, those it took again as it kept them aside.
long DocumentNumberTextsMadeInSave();
// How often the host worked out the page indexes of a document (once for each change of
// its spreads or pages that a page index is asked after), since the process started.
long PageIndexBuilds();
// How many steps the documents' undo histories took (each command or sequence that changed a
// document outside any other journal of it), since the process started.
long UndoStepsKept();
// How many objects' states the journals recorded before a change, since the process started.
long JournalRecords();

}  // namespace lh_testing
