// Reading and writing project folders lives here.
