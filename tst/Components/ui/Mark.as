package ui {
    public class Mark {
        [Inspectable] public var label:String;
        [Inspectable] public var at:Number;
    }
}
