// Running the text viewer on one topic file.
#pragma once

namespace tutormenu {

// Runs lektor from the menu's own folder, in the folder of the topic files, with
// `topic_file` as its whole command tail and returns when it has ended. Whether it could
// start, and how it ended, is not looked at: the caller draws the whole menu again either way.
void start_viewer(const char* topic_file);

}  // namespace tutormenu
