package ui {
    public dynamic class Marks extends Array {
        public function addItem(item:Object):void { push(item); }
    }
}
