#pragma once

// The designed names of the main window, its controls, menus and actions: each is the object's
// objectName, by which tests and automation find it.

namespace tarvin::objectName {

// The main window and what lies in its client area, in the designed order.
inline constexpr const char* mainWindow = "Form1";
inline constexpr const char* client = "client";
inline constexpr const char* sizeCaption = "Label1";        // "Size:"
inline constexpr const char* dimensionsCaption = "Label2";  // "WxH:"
inline constexpr const char* frameCaption = "Label4";       // "Frame:"
inline constexpr const char* dimensionsLabel = "Label5";    // "128x128"
inline constexpr const char* sizeLabel = "Label7";          // "2170/6410b"
inline constexpr const char* frameLabel = "Label8";         // "3/7"
inline constexpr const char* picture = "Image1";
inline constexpr const char* pictureScroll = "PictureScrollArea";  // around Image1
inline constexpr const char* coloursCaption = "Label11";           // "Colors:"
inline constexpr const char* coloursLabel = "Label12";             // "8bit", "16bit", "37", "256[cutted!]"
inline constexpr const char* stopButton = "Button4";
inline constexpr const char* previousButton = "Button2";
inline constexpr const char* nextButton = "Button3";
inline constexpr const char* loopBox = "CheckBox1";
inline constexpr const char* playButton = "Button1";
inline constexpr const char* stripArea = "FrameStripArea";
inline constexpr const char* strip = "FrameStrip";
// The timer that scrolls the strip on while a frame is dragged near its ends.
inline constexpr const char* stripAutoScroll = "StripAutoScrollTimer";
inline constexpr const char* playbackTimer = "PlaybackTimer";

// The menu bar; each menu's name is also its menu action's.
inline constexpr const char* menuBar = "MainMenu1";
inline constexpr const char* fileMenu = "open1";
inline constexpr const char* newCf62 = "new1";
inline constexpr const char* newMc60 = "NewMC601";
inline constexpr const char* convertPictures = "Convertpictures1";
inline constexpr const char* open = "Open2";
inline constexpr const char* recentMenu = "OpenRecent1";
// "RecentFile1", "RecentFile2", ...: the prefix and the entry's number from 1.
inline constexpr const char* recentFilePrefix = "RecentFile";
inline constexpr const char* clearRecent = "ClearRecent1";
inline constexpr const char* save = "SaveFile1";
inline constexpr const char* saveAs = "save1";
inline constexpr const char* fileSeparator = "N1";
inline constexpr const char* quit = "Quit1";
inline constexpr const char* editMenu = "Edit1";
inline constexpr const char* addFrame = "AddFrame1";
inline constexpr const char* deleteFrame = "Delframe1";
inline constexpr const char* exportFrame = "Exportframe1";
inline constexpr const char* exportAllFrames = "Exportallframes2";
inline constexpr const char* exportAnimation = "Exportanimation1";
inline constexpr const char* duplicateFrame = "DuplicateFrame1";
inline constexpr const char* moveLeft = "MoveLeft1";
inline constexpr const char* moveRight = "MoveRight1";
inline constexpr const char* addPictures = "AddPictures1";
inline constexpr const char* cutFrames = "CutFrames1";
inline constexpr const char* copyFrames = "CopyFrames1";
inline constexpr const char* pasteFrames = "PasteFrames1";
inline constexpr const char* undo = "Undo1";
inline constexpr const char* redo = "Redo1";
// What a right click on a frame of the strip opens.
inline constexpr const char* frameMenu = "FrameMenu1";
inline constexpr const char* viewMenu = "View1";
inline constexpr const char* zoomIn = "ZoomIn1";
inline constexpr const char* zoomOut = "ZoomOut1";
inline constexpr const char* actualSize = "ActualSize1";
inline constexpr const char* zoomToFit = "ZoomToFit1";
inline constexpr const char* pixelGrid = "PixelGrid1";
inline constexpr const char* frameStrip = "FrameStrip1";
inline constexpr const char* about = "about";

// The drawing tools: their menu (in the Edit menu) and tool bar, the tools, the colour and its chooser,
// the onion skin.
inline constexpr const char* drawingMenu = "Drawing1";
inline constexpr const char* drawingToolBar = "DrawingToolBar1";
inline constexpr const char* drawingTools = "DrawingTools1";
inline constexpr const char* pencil = "Pencil1";
inline constexpr const char* eraser = "Eraser1";
inline constexpr const char* line = "Line1";
inline constexpr const char* rectangle = "Rectangle1";
inline constexpr const char* filledRectangle = "FilledRectangle1";
inline constexpr const char* fill = "Fill1";
inline constexpr const char* colourPicker = "ColourPicker1";
inline constexpr const char* drawingColour = "DrawingColour1";
inline constexpr const char* onionPrevious = "OnionSkinPrevious1";
inline constexpr const char* onionNext = "OnionSkinNext1";
inline constexpr const char* colourChooser = "ColourChooser1";
inline constexpr const char* colourGrid = "ColourGrid1";
inline constexpr const char* colourDialog16 = "ColourDialog1";
inline constexpr const char* entryRed = "EntryRed1";
inline constexpr const char* entryGreen = "EntryGreen1";
inline constexpr const char* entryBlue = "EntryBlue1";
inline constexpr const char* addColour = "AddColour1";
inline constexpr const char* colourDescription = "ColourLabel1";

}  // namespace tarvin::objectName
