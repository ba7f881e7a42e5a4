#pragma once
// The fresh folder under the temporary folder that every installation run
// extracts into: temporary folder, a number of at most 8 digits, "Temp".

namespace vzn {

// base: the temporary folder. Writes the first name whose folder does not
// exist yet into out (PATH_BUFFER_SIZE bytes); false when it does not fit.
bool MakeTempFolderName(const char* base, char* out);

// Creates the numbered folder of a name from MakeTempFolderName as a private
// folder (fs/private_folder.h), then its "Temp" folder. False when the
// numbered folder was there already, in any form, or cannot be made: the run
// must not extract into a place that someone else prepared.
bool CreateExtractionFolder(const char* folder);

}  // namespace vzn
