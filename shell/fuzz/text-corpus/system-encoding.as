café = 2;
