/* Resource identifiers shared by the .rc files and the program. Plain C
   preprocessor only: windres reads this file too. */
#pragma once

#define RAVEL_ICON_MAIN 2        /* the icon group Windows shows for the file */
#define RAVEL_ICON_DEFAULT 32512 /* the same images as the default application icon */

/* Built-in PNG pictures (RCDATA). */
#define RAVEL_PNG_APP 101           /* 256 x 256 application picture */
#define RAVEL_PNG_TILE 102          /* 256 x 256 tile picture, reverse colours */
#define RAVEL_PNG_MENU_FILE 103     /* 16 x 16, the "文件" menu */
#define RAVEL_PNG_MENU_SETTINGS 104 /* 16 x 16, the "设置" menu */
#define RAVEL_PNG_MENU_HELP 105     /* 16 x 16, the "帮助" menu */

/* The built-in help text, UTF-8 with line feeds (RCDATA). */
#define RAVEL_HELP_TEXT 110
