// commands.h -- the commands of the two key tables that work on files,
// directories and drives.  Each prints its own dialogue and returns to the
// command loop; a critical error may cut any of them off at a DOS call.
#pragma once

namespace filecaddy {

void copy_files();                // C
void view_file(bool wordstar);    // V, and W with the WordStar filter
void print_files();               // P
void delete_files();              // D (also removes a directory)
void rename_files();              // R
void set_file_attributes();       // Y
void find_file();                 // F
void find_file_again();           // G
void hunt_file();                 // H
void log_new_directory();         // L
void log_to_pointer_directory();  // Z
void show_disk_space();           // S
void set_invoke_path();           // *
void make_subdirectory();         // .
void execute_file();              // E
void invoke_program();            // I
void squeeze_command();           // Q
void library_mode_shell();        // = (library_mode is set around it)

}  // namespace filecaddy
